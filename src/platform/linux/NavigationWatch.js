// Runs in the host's own script world of every frame, at document start. Tells the web view what
// its navigation requests do not say: in which frame the user acts (the main frame, or one inside
// it, of the page's origin or not) and which links the main frame follows.
(() => {
  const handler = window.webkit.messageHandlers.tavolinNavigation;
  const main = window.top === window;
  const note = (fields) => handler.postMessage(JSON.stringify(fields));
  const ofPageOrigin = () => {
    try {
      return main || window.top.location.origin === self.origin;
    } catch (error) {
      return false;  // a frame of another origin cannot read the page's
    }
  };
  const acted = (event) => {
    if (event.isTrusted) note({ kind: 'activation', main, ofPageOrigin: ofPageOrigin() });
  };
  for (const type of ['pointerdown', 'keydown']) window.addEventListener(type, acted, true);
  if (!main) return;
  window.addEventListener('click', (event) => {
    const link = event.target instanceof Element ? event.target.closest('a[href], area[href]') : null;
    if (!link || typeof link.href !== 'string') return;
    const base = document.querySelector('base[target]');
    const target = (link.getAttribute('target') || (base && base.target) || '').toLowerCase();
    const inPlace = ['', '_self', '_top', '_parent'].includes(target);
    note({ kind: inPlace ? 'link' : 'window', url: link.href });
  }, true);
})();
