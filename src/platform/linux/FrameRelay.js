// Runs in the host's own script world of every frame, at document start, with `name` and
// `large` defined before it. Passes the frame's messages to the host with where they come from:
// the main frame or not, the document's origin and URL. The page's own scripts cannot change
// what this world reads, so the host can tell a message of its own documents from one of
// embedded content.
(() => {
  const handler = window.webkit.messageHandlers[name];
  // The host's web-process module posts large texts as memory files, which costs a fraction of
  // what a script message of that size does; when it cannot, they go as one. While large ones
  // wait their turn there, the small ones after them wait too. `large` is the host's size in
  // bytes, compared here with UTF-16 units: each unit takes at least one byte in UTF-8, so a
  // text sent as large is large to the host too; one of fewer units but more bytes goes as a
  // script message, which carries any size.
  const postLarge = globalThis.__tavolinPostCommand;
  const waits = 2;
  let behind = false;
  const encoder = new TextEncoder();
  // Encoding into a buffer kept for the next text costs a third of encoding into a new one. An
  // ASCII text fits in as many bytes as it has characters; any other gets room for the most.
  const keptLimit = 1 << 22;
  let kept = new Uint8Array(0);
  const utf8 = (text) => {
    let buffer = kept.length >= text.length ? kept : new Uint8Array(text.length);
    const first = encoder.encodeInto(text, buffer);
    let { written } = first;
    if (first.read < text.length) {
      buffer = new Uint8Array(text.length * 3);
      ({ written } = encoder.encodeInto(text, buffer));
    }
    if (buffer.length <= keptLimit) kept = buffer;
    return buffer.subarray(0, written);
  };
  window.addEventListener('tavolin-message:' + name, (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    const frame = (window.top === window ? '1 ' : '0 ') + self.origin + ' ' + location.href;
    const isLarge = text.length >= large;
    if (postLarge && (isLarge || behind)) {
      const taken = postLarge(name, utf8(text), frame, isLarge);
      behind = taken === waits;
      if (taken) return;
    }
    handler.postMessage(text + '\n' + frame);
  });
})();
