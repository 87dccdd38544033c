// The news page with its filters, and the article page of one post.
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { go, registerLoader } from '#shell/navigation.js';
import { once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { currentPage } from '#shell/state.js';
import { emptyState } from '#shell/states.js';
import { $, brand, icon, pick } from '#shell/util.js';
import { paintArt } from '../profiles/profiles.js';
import { loadNews, news } from './home.js';
import { allowedImage, postOpening } from './rules.js';

let tag = 'All';
let search = '';

const tagOf = (post) => post?.tag || 'News';
const versionChip = (v) => (/^\d/.test(String(v)) ? `v${v}` : String(v));

function chips(post) {
  return html`${post.version ? html`<i class="chip small" data-no-i18n>${versionChip(post.version)}</i>` : ''}
    ${post.mc ? html`<i class="chip small" data-no-i18n>MC ${post.mc}</i>` : ''}`;
}

function banner(post, cls = 'cm-banner') {
  return allowedImage(post.image)
    ? html`<div class="${cls}" data-art="${post.image}"></div>`
    : html`<div class="${cls} ph"><img src="brand/mirn-mark-64.png" alt="" width="48" height="48" /><span data-no-i18n>${tagOf(post)}</span></div>`;
}

/** Posts of the chosen tag whose title, text and tag hold the search text. */
export function matching(posts, chosenTag, text) {
  const needle = text.trim().toLowerCase();
  return posts.filter(
    (p) =>
      (chosenTag === 'All' || tagOf(p) === chosenTag) &&
      [p.title, p.text, tagOf(p)].join(' ').toLowerCase().includes(needle),
  );
}

export function renderCommunity() {
  const root = $('#page-community > .page-body');
  if (!root) return;
  const posts = news();
  const tags = [...new Set(posts.map(tagOf))];
  if (tag !== 'All' && !tags.includes(tag)) tag = 'All';
  if (!posts.length) {
    render(
      root,
      emptyState({
        name: 'list',
        title: 'No news right now.',
        text: pick(
          'Posts and updates from the community show up here when there are any.',
          'Beiträge und Updates der Community erscheinen hier, sobald es welche gibt.',
        ),
        action: html`<button class="btn" data-news-reload>${icon('refresh')}<span>Look again</span></button>`,
      }),
    );
    return;
  }
  const shown = matching(posts, tag, search);
  const [featured, ...rest] = shown;
  const index = (post) => posts.indexOf(post);
  const count = shown.length ? `${shown.length} ${shown.length === 1 ? 'post' : 'posts'}` : '';
  render(
    root,
    html`<div class="cm">
      <div class="cm-main">
        <div class="cm-filters">
          <div class="segmented">${['All', ...tags].map((t) => {
            const n = t === 'All' ? posts.length : posts.filter((p) => tagOf(p) === t).length;
            return html`<button class="seg ${t === tag ? 'active' : ''}" data-tag="${t}">${t === 'All' ? html`<span>All</span>` : html`<span data-no-i18n>${t}</span>`}<span class="count">${n}</span></button>`;
          })}</div>
          <input class="input" id="cmSearch" type="search" placeholder="Search posts" value="${search}" />
          <span class="muted cm-count">${count}</span>
        </div>
        ${
          featured
            ? html`<article class="cm-featured card" data-post="${index(featured)}" data-busy="${postOpening(featured)}">
                ${banner(featured)}
                <div class="cm-meta"><i class="chip small accent" data-no-i18n>${tagOf(featured)}</i>${chips(featured)}<span class="muted">${featured.date ?? ''}</span><span class="chip small">Featured</span></div>
                <h2 class="cm-title" data-no-i18n>${featured.title ?? ''}</h2>
                <p data-no-i18n>${featured.text ?? ''}</p>
                ${/^https:\/\//.test(featured.url ?? '') ? html`<span class="link">Read more →</span>` : ''}
              </article>`
            : html`<p class="muted cm-none">No posts match your search.</p>`
        }
        <div class="cm-grid">${rest.map(
          (
            post,
          ) => html`<article class="cm-post card" data-post="${index(post)}" data-busy="${postOpening(post)}">${banner(post, 'cm-thumb')}
            <div class="cm-meta"><i class="chip small" data-no-i18n>${tagOf(post)}</i><span class="muted">${post.date ?? ''}</span></div>
            <h3 data-no-i18n>${post.title ?? ''}</h3></article>`,
        )}</div>
      </div>
      <aside class="cm-side">
        <section class="card"><h3 class="section-title">Recent</h3>
          ${posts.slice(0, 5).map(
            (
              post,
              i,
            ) => html`<button class="list-row" data-post="${i}" data-busy="${postOpening(post)}"><b data-no-i18n>${post.title ?? ''}</b>
              <span class="muted" data-no-i18n>${post.version ? versionChip(post.version) : ''} ${post.date ?? ''}</span></button>`,
          )}</section>
        <section class="card"><h3 class="section-title">Topics</h3>
          <div class="srv-chips">${tags.map((t) => html`<button class="chip small" data-tag="${t}" data-no-i18n>#${t.toLowerCase()}</button>`)}</div></section>
        ${joinBox()}
      </aside>
    </div>`,
  );
  paintArt(root);
}

function joinBox() {
  return brand() === 'tesmoor'
    ? html`<section class="card"><h3 class="section-title">Tesmoor</h3><p class="muted">Jump in and play with the community.</p>
        <button class="btn accent" data-goto="partners">${icon('play')}<span>Play Tesmoor</span></button></section>`
    : html`<section class="card"><h3 class="section-title">Play with friends</h3>
        <p class="muted">Quarlix, Tesmoor and Fennlow with a live ping - or any server you like.</p>
        <button class="btn" data-goto="partners">${icon('server')}<span>Partner servers</span></button></section>`;
}

/** Opens a post: its link when it has no details, else its article page. */
export function cmOpen(post) {
  if (!post) return;
  const link = /^https:\/\//.test(post.url ?? '') ? post.url : '';
  if (!Array.isArray(post.details) && link) {
    once(postOpening(post), () => call('openUrl', link).catch((e) => toast(e.message, 'error')));
    return;
  }
  const gallery = (Array.isArray(post.gallery) ? post.gallery : []).filter(allowedImage).slice(0, 2);
  const hero = allowedImage(post.image) ? post.image : gallery.shift();
  const root = $('#page-article > .page-body');
  render(
    root,
    html`<article class="ar">
      <button class="btn" data-goto="community">${icon('chevron')}<span>Back</span></button>
      <div class="cm-meta"><i class="chip small accent" data-no-i18n>${tagOf(post)}</i>${chips(post)}<span class="muted">${post.date ?? ''}</span></div>
      <h2 class="ar-title" data-no-i18n>${post.title ?? ''}</h2>
      <p class="ar-lead" data-no-i18n>${post.text ?? ''}</p>
      ${hero ? html`<div class="ar-hero" data-art="${hero}"></div>` : banner(post, 'ar-hero')}
      ${(post.details ?? []).map(
        (
          d,
        ) => html`<section class="ar-part"><h3 data-no-i18n>${d?.heading ?? ''}</h3><p data-no-i18n>${d?.text ?? ''}</p>
          ${Array.isArray(d?.points) ? html`<ul>${d.points.map((p) => html`<li data-no-i18n>${p}</li>`)}</ul>` : ''}</section>`,
      )}
      ${gallery.map((g) => html`<div class="ar-pic" data-art="${g}"></div>`)}
      ${link ? html`<button class="btn accent" data-url="${link}">${icon('external')}<span>Open link</span></button>` : ''}
    </article>`,
  );
  paintArt(root);
  go('article');
}

function wire() {
  const root = $('#page-community > .page-body');
  root.addEventListener('click', (event) => {
    const t = event.target.closest('[data-tag], [data-news-reload]');
    if (t?.dataset.tag) {
      tag = t.dataset.tag;
      renderCommunity();
    } else if (t) loadNews();
  });
  root.addEventListener('input', (event) => {
    if (event.target.id !== 'cmSearch') return;
    search = event.target.value;
    const at = event.target.selectionStart;
    renderCommunity();
    const field = $('#cmSearch');
    field?.focus();
    field?.setSelectionRange(at, at);
  });
  document.addEventListener('click', (event) => {
    const post = event.target.closest?.('#page-community [data-post]');
    if (post) cmOpen(news()[Number(post.dataset.post)]);
  });
  document.addEventListener('newschange', () => currentPage === 'community' && renderCommunity());
}

wire();
registerLoader('article', () => {
  const root = $('#page-article > .page-body');
  if (root && !root.childElementCount) {
    render(
      root,
      emptyState({
        name: 'list',
        title: 'No post open',
        text: pick('Choose a post on the news page.', 'Wähle einen Beitrag auf der News-Seite.'),
        action: html`<button class="btn" data-goto="community">${icon('list')}<span>News</span></button>`,
      }),
    );
  }
});
registerLoader('community', () => {
  renderCommunity();
  loadNews();
});
Object.assign(window, { renderCommunity, cmOpen });
