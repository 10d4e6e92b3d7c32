// Hands the page's console lines to the host. Runs in the host's own script world, so that the
// page's world has no message handler of the host for this.
window.addEventListener('tavolin-page-console', (event) => {
  if (typeof event.detail === 'string') window.webkit.messageHandlers.tavolinPageConsole.postMessage(event.detail);
});
