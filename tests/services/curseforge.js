import { redirect, reply } from './kit/router.js';

// The public CurseForge website's download route: it sends the client on to the file host, which names the file in
// its path. Files the author keeps inside the CurseForge app answer 403.

export default function curseforge({ host, deployment }) {
  deployment.curseforgeUrl = 'https://www.curseforge.com';
  const state = {
    /** `${project}/${file}` to { name, bytes }, or { status }. */
    files: {},
    add(project, file, name, bytes) {
      state.files[`${project}/${file}`] = { name, bytes };
    },
    block(project, file, status = 403) {
      state.files[`${project}/${file}`] = { status };
    },
  };
  host('www.curseforge.com').get('/api/v1/mods/:project/files/:file/download', ({ params }) => {
    const found = state.files[`${params.project}/${params.file}`];
    if (!found) throw reply(404, 'not found');
    if (found.status) throw reply(found.status, 'forbidden');
    return redirect(
      `https://edge.forgecdn.net/files/${params.file}/${found.path ?? encodeURIComponent(found.name)}?via=site`,
    );
  });
  host('edge.forgecdn.net').get('/files/*', ({ path }) => {
    const found = Object.entries(state.files).find(([key, value]) => {
      const where = `/files/${key.split('/')[1]}/${value.path ?? encodeURIComponent(value.name)}`;
      return where === path || decodeURIComponent(where) === path;
    });
    return found?.[1].bytes;
  });
  return state;
}
