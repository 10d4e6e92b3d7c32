/*
 * Teaches GRef to hold types that are not GObjects by pairing each with its library's own ref and
 * unref functions, and gives PangoFontDescription, which has no reference count, a handle that
 * frees it.
 */
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "GOwned.h"
#include "GRef.h"
#include "SignalConnection.h"

// The handles of the GTK, Pango and WebKit values the backend holds, beside those of GLib.
namespace tvl {

// Render nodes belong to a fundamental type of their own, so g_object_ref does not apply to them.
template <>
struct GRefTraits<GskRenderNode>
    : GRefFunctions<GskRenderNode, gsk_render_node_ref, gsk_render_node_unref> {};
template <>
struct GRefTraits<PangoAttrList>
    : GRefFunctions<PangoAttrList, pango_attr_list_ref, pango_attr_list_unref> {};
template <>
struct GRefTraits<WebKitApplicationInfo>
    : GRefFunctions<WebKitApplicationInfo, webkit_application_info_ref,
                    webkit_application_info_unref> {};
template <>
struct GRefTraits<WebKitScriptDialog>
    : GRefFunctions<WebKitScriptDialog, webkit_script_dialog_ref, webkit_script_dialog_unref> {};
template <>
struct GRefTraits<WebKitUserScript>
    : GRefFunctions<WebKitUserScript, webkit_user_script_ref, webkit_user_script_unref> {};

using PangoFontDescriptionPtr = GOwned<PangoFontDescription, pango_font_description_free>;

}  // namespace tvl
