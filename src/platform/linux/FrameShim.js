// Runs in the page's world of every frame, at document start, with `name` defined before it.
// Gives the page `window.webkit.messageHandlers[name].postMessage(text)`; the host's own script
// world takes each message on from here (window events reach every world).
(() => {
  const type = 'tavolin-message:' + name;
  const handler = Object.freeze({
    postMessage(body) {
      const detail = typeof body === 'string' ? body : JSON.stringify(body);
      window.dispatchEvent(new CustomEvent(type, { detail }));
    },
  });
  if (!window.webkit) Object.defineProperty(window, 'webkit', { value: { messageHandlers: {} } });
  try {
    Object.defineProperty(window.webkit.messageHandlers, name, { value: handler, enumerable: true });
  } catch (error) {
    // A handler of that name exists in this world already.
  }
})();
