// Runs in the host's own script world of every frame, at document start, with `name` defined
// before it. Passes the frame's messages to the host with where they come from: the main frame
// or not, the document's origin and URL. The page's own scripts cannot change what this world
// reads, so the host can tell a message of its own documents from one of embedded content.
(() => {
  const handler = window.webkit.messageHandlers[name];
  window.addEventListener('tavolin-message:' + name, (event) => {
    if (typeof event.detail !== 'string') return;
    const frame = (window.top === window ? '1 ' : '0 ') + self.origin + ' ' + location.href;
    handler.postMessage(event.detail + '\n' + frame);
  });
})();
