#pragma once

#include <webkit/webkit-web-process-extension.h>

// Tells the web view what its page does that the web view itself does not report (when the main
// frame's document has been parsed, so that the host's scripts need not wait for every
// sub-resource of the page), and takes the large values the web view hands the page.
void watchPage(WebKitWebPage* page);
// Gives the host's script world of every frame a way to post large commands as memory files.
void watchHostWorld();
// A frame of the page got a new document.
void watchFrame(WebKitWebPage* page, WebKitFrame* frame);
