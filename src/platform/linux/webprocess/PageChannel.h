#pragma once

#include <webkit/webkit-web-process-extension.h>

// Tells the web view what its page does that the web view itself does not report: when the main
// frame's document has been parsed, so that the host's scripts need not wait for every
// sub-resource of the page.
void watchPage(WebKitWebPage* page);
