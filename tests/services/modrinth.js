import { jar, sha1, sha512 } from './kit/content.js';
import { reply } from './kit/router.js';

// Modrinth's API (version 2) and its file host. Strict about the query keys and their JSON, as the real service is:
// an unknown key or a value that is no JSON array of strings is answered 400 and noted in `violations`. Projects and
// versions are state, so a test adds its own (`addProject`, `addVersion`); files are generated jars whose
// `fabric.mod.json` names the project, and their digests stand in the records.

const API = 'api.modrinth.com';
const CDN = 'cdn.modrinth.com';
const GAME = '1.21.11';
const SORTS = ['relevance', 'downloads', 'follows', 'updated', 'newest'];

/** Mods that every Fabric profile of the community gets, and the recommended performance mods. */
const MODS = [
  ['fabric-api', 'Fabric API', 'fabric-api', 'Core hooks for Fabric mods', ['library']],
  ['cloth-config', 'Cloth Config API', 'cloth-config', 'Configuration screens for mods', ['library']],
  ['ukulib', 'ukulib', 'ukulib', 'A small library for mods', ['library']],
  ['ukus-armor-hud', "uku's Armor HUD", 'ukus-armor-hud', 'Shows your armour above the hotbar', ['utility']],
  ['sodium', 'Sodium', 'sodium', 'A modern rendering engine', ['optimization']],
  ['sodium-extra', 'Sodium Extra', 'sodium-extra', 'More options for Sodium', ['optimization']],
  ['reeses-sodium-options', "Reese's Sodium Options", 'reeses-sodium-options', 'A tidy video settings screen', []],
  ['lithium', 'Lithium', 'lithium', 'Faster game logic', ['optimization']],
  ['ferrite-core', 'FerriteCore', 'ferritecore', 'Uses less memory', ['optimization']],
  ['entityculling', 'Entity Culling', 'entityculling', 'Skips entities you cannot see', ['optimization']],
  ['immediatelyfast', 'ImmediatelyFast', 'immediatelyfast', 'Faster immediate-mode drawing', ['optimization']],
  ['dynamic-fps', 'Dynamic FPS', 'dynamic_fps', 'Saves power in the background', ['optimization']],
  ['modernfix-mvus', 'ModernFix', 'modernfix', 'Faster loading', ['optimization']],
  ['c2me-fabric', 'C2ME', 'c2me', 'Faster chunk loading', ['optimization']],
  ['scalablelux', 'ScalableLux', 'scalablelux', 'Faster light', ['optimization']],
  ['fastquit', 'FastQuit', 'fastquit', 'Leave worlds at once', ['utility']],
  ['modmenu', 'Mod Menu', 'modmenu', 'A list of your mods', ['utility']],
  ['zoomify', 'Zoomify', 'zoomify', 'A zoom key with smooth steps', ['utility']],
  ['appleskin', 'AppleSkin', 'appleskin', 'Food values in tooltips', ['utility', 'food']],
  ['xaeros-minimap', "Xaero's Minimap", 'xaerominimap', 'A minimap with waypoints', ['adventure', 'utility']],
];

const PACKS = [
  ['complementary-reimagined', 'Complementary Shaders - Reimagined', 'shader', ['iris'], ['realistic']],
  ['fresh-animations', 'Fresh Animations', 'resourcepack', ['minecraft'], ['entities']],
  ['fabulously-optimized', 'Fabulously Optimized', 'modpack', ['fabric'], ['optimization']],
];

const id = (text, length = 8) =>
  sha1(text)
    .replace(/[^a-z0-9]/g, '')
    .slice(0, length);

function badRequest(state, request, why) {
  state.violations.push(`${request.method} ${request.url}: ${why}`);
  return reply(400, { error: 'invalid_input', description: why });
}

function stringList(text) {
  try {
    const value = JSON.parse(text);
    return Array.isArray(value) && value.every((item) => typeof item === 'string') ? value : null;
  } catch {
    return null;
  }
}

export default function modrinth({ host, deployment }) {
  deployment.modrinthApiUrl = `https://${API}/v2`;
  const state = {
    projects: new Map(),
    files: new Map(), // path on the file host to bytes
    violations: [],
    /** Adds a project; `versions` are added after it with `addVersion`. */
    addProject({ slug, title, type = 'mod', modId = slug, description = '', categories = [], loaders = ['fabric'] }) {
      const project = {
        project_id: id(`project ${slug}`),
        project_type: type,
        slug,
        author: 'standin',
        title: title ?? slug,
        description,
        categories: [...categories, ...loaders],
        display_categories: categories,
        versions: [],
        downloads: 1000 + (sha1(slug).charCodeAt(0) % 50) * 997,
        follows: 10 + (sha1(slug).charCodeAt(1) % 40) * 31,
        icon_url: null,
        date_created: '2024-01-02T03:04:05.000000Z',
        date_modified: '2026-06-01T10:00:00.000000Z',
        license: 'MIT',
        modId,
        list: [],
      };
      state.projects.set(slug, project);
      return project;
    },
    /**
     * A version of a project with one generated file. `jarEntries` replace the jar's content; `hashes` lists the
     * digests that the record names ("sha1", "sha512"); `fileName` may be anything, hostile names too.
     */
    addVersion(slug, options = {}) {
      const project = state.projects.get(slug);
      const number = options.number ?? '1.0.0';
      const versionId = options.id ?? id(`version ${slug} ${number} ${options.game ?? GAME} ${options.loaders}`);
      const fileName = options.fileName ?? `${slug}-${number}.jar`;
      const metadata = {
        schemaVersion: 1,
        id: project.modId,
        name: project.title,
        version: number,
        description: project.description,
        depends: options.depends ?? {},
      };
      const bytes = options.bytes ?? jar(options.jarEntries ?? { 'fabric.mod.json': metadata });
      const path = `/data/${project.project_id}/versions/${versionId}/${encodeURIComponent(fileName)}`;
      state.files.set(path, bytes);
      const digests = { sha1: sha1(bytes), sha512: sha512(bytes) };
      const hashes = Object.fromEntries((options.hashes ?? ['sha1', 'sha512']).map((kind) => [kind, digests[kind]]));
      const version = {
        game_versions: options.games ?? [options.game ?? GAME],
        loaders: options.loaders ?? (project.project_type === 'mod' ? ['fabric'] : ['minecraft']),
        id: versionId,
        project_id: project.project_id,
        author_id: 'standin1',
        featured: false,
        name: `${project.title} ${number}`,
        version_number: number,
        changelog: '',
        date_published: options.published ?? '2026-05-01T12:00:00.000000Z',
        downloads: 100,
        version_type: options.type ?? 'release',
        status: 'listed',
        files: options.noFiles
          ? []
          : [{ id: id(`file ${versionId}`), hashes, url: `https://${CDN}${path}`, filename: fileName, primary: true }],
        dependencies: [],
      };
      project.list.unshift(version);
      if (!project.versions.includes(options.game ?? GAME)) project.versions.push(options.game ?? GAME);
      return version;
    },
    /** Removes a project, as a rename does: its old slug answers 404. */
    removeProject(slug) {
      state.projects.delete(slug);
    },
  };

  for (const [slug, title, modId, description, categories] of MODS) {
    state.addProject({ slug, title, modId, description, categories });
    state.addVersion(slug, { number: '1.0.0', published: '2026-03-01T12:00:00.000000Z' });
  }
  for (const [slug, title, type, loaders, categories] of PACKS) {
    state.addProject({ slug, title, type, loaders, categories });
    state.addVersion(slug, {
      number: '5.0',
      loaders,
      fileName: `${slug}-5.0.zip`,
      jarEntries: { 'pack.mcmeta': '{"pack": {"pack_format": 46, "description": "stand-in"}}' },
    });
  }

  const project = (slugOrId) =>
    state.projects.get(slugOrId) ?? [...state.projects.values()].find((item) => item.project_id === slugOrId);
  const userAgent = (request) => (request.headers['user-agent'] ? undefined : badRequest(state, request, 'no agent'));

  host(API)
    .get('/v2/project/:slug/version', (request) => {
      const refused = userAgent(request);
      if (refused) return refused;
      const { query } = request;
      const keys = Object.keys(query);
      if (keys.some((key) => !['game_versions', 'loaders'].includes(key)))
        return badRequest(state, request, `unknown key in ${keys}`);
      const games = 'game_versions' in query ? stringList(query.game_versions) : [];
      const loaders = 'loaders' in query ? stringList(query.loaders) : null;
      if (!games || ('loaders' in query && !loaders)) return badRequest(state, request, 'not a list');
      const found = project(request.params.slug);
      if (!found) return reply(404, { error: 'not_found', description: 'the requested project was not found' });
      return found.list.filter(
        (version) =>
          (games.length === 0 || version.game_versions.some((game) => games.includes(game))) &&
          (loaders === null || version.loaders.some((loader) => loaders.includes(loader))),
      );
    })
    .get('/v2/version/:id', (request) => {
      for (const item of state.projects.values()) {
        const version = item.list.find((candidate) => candidate.id === request.params.id);
        if (version) return version;
      }
      return reply(404, { error: 'not_found', description: 'the requested version was not found' });
    })
    .get('/v2/search', (request) => {
      const refused = userAgent(request);
      if (refused) return refused;
      const { query } = request;
      const keys = Object.keys(query);
      if (keys.join() !== 'query,facets,index,offset,limit') return badRequest(state, request, `keys ${keys}`);
      let facets;
      try {
        facets = JSON.parse(query.facets);
      } catch {
        return badRequest(state, request, 'facets are no JSON');
      }
      const valid =
        Array.isArray(facets) &&
        facets.every((group) => Array.isArray(group) && group.every((f) => typeof f === 'string'));
      const { index } = query;
      const offset = Number(query.offset);
      const limit = Number(query.limit);
      if (!valid || !SORTS.includes(index) || !Number.isInteger(offset) || offset < 0) {
        return badRequest(state, request, 'facets, index or offset');
      }
      if (!Number.isInteger(limit) || limit < 1 || limit > 100) return badRequest(state, request, 'limit');
      const matches = (item, facet) => {
        const [key, value] = facet.split(/:(.*)/s);
        if (key === 'project_type') return item.project_type === value;
        if (key === 'versions') return item.versions.includes(value);
        if (key === 'categories') return item.categories.includes(value);
        return false;
      };
      const words = query.query.toLowerCase().split(/\s+/).filter(Boolean);
      let hits = [...state.projects.values()].filter(
        (item) =>
          facets.every((group) => group.some((facet) => matches(item, facet))) &&
          words.every((word) => `${item.slug} ${item.title} ${item.description}`.toLowerCase().includes(word)),
      );
      if (index === 'downloads') hits.sort((a, b) => b.downloads - a.downloads);
      if (index === 'follows') hits.sort((a, b) => b.follows - a.follows);
      const total = hits.length;
      hits = hits.slice(offset, offset + limit).map(({ list, modId, ...hit }) => hit);
      return { hits, offset, limit, total_hits: total };
    });

  host(CDN).get('/data/*', (request) => state.files.get(request.path));
  return state;
}
