/*
 * Asks the desktop portal for a file path and blocks the caller until there is an answer. When
 * LUMIVARA_PORTAL is defined, saving and opening share one routine that starts libportal's
 * asynchronous request and runs a private main loop until the reply or a time limit ends it.
 * Otherwise the same functions are stubs that report no portal and no path. The dialog functions
 * do not check for a portal themselves, so callers ask portalAvailable() first.
 */
#include "platform/sdl/portal.h"

#include <cstdlib>

#ifdef LUMIVARA_PORTAL
#include <libportal/portal.h>
#endif

namespace lv::sdl {

#ifdef LUMIVARA_PORTAL

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
// Long enough for anyone choosing a folder; a portal that never answers does not hang the app.
constexpr guint kDialogLimitSeconds = 600;

// Shared by choose(), on whose stack it lives, and the two callbacks that end its loop. `result`
// holds a reference that choose() releases.
struct Wait {
  GMainLoop* loop = nullptr;
  GVariant* result = nullptr;
  bool save = true;
};

// The finish call has to match the request that was started, hence `save`. A closed dialog and a
// failed request both leave `result` null, and the error's text is dropped.
void finished(GObject* source, GAsyncResult* res, gpointer data) {
  auto* w = static_cast<Wait*>(data);
  GError* error = nullptr;
  w->result = w->save ? xdp_portal_save_file_finish(XDP_PORTAL(source), res, &error)
                      : xdp_portal_open_file_finish(XDP_PORTAL(source), res, &error);
  g_clear_error(&error);
  g_main_loop_quit(w->loop);
}

// Leaves `result` null, so a timeout reads as no choice.
gboolean giveUp(gpointer data) {
  g_main_loop_quit(static_cast<Wait*>(data)->loop);
  return G_SOURCE_REMOVE;
}

std::optional<std::string> firstPath(GVariant* result) {
  std::optional<std::string> out;
  const char** uris = nullptr;
  // "^a&s" allocates only the array; its strings belong to `result`, which must outlive them. That
  // is why g_free is enough below.
  if (result && g_variant_lookup(result, "uris", "^a&s", &uris) && uris && uris[0]) {
    if (gchar* path = g_filename_from_uri(uris[0], nullptr, nullptr)) {
      out = path;
      g_free(path);
    }
  }
  g_free(uris);
  return out;
}

// Runs one file chooser request on a main context of its own, until it is answered.
std::optional<std::string> choose(bool save, const std::string& title, const std::string& name) {
  // Must be pushed before the portal object and request are made, so that their replies arrive on
  // the context this loop runs.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  Wait w;
  w.save = save;
  w.loop = g_main_loop_new(context, FALSE);
  XdpPortal* portal = xdp_portal_new();
  if (save)
    xdp_portal_save_file(portal, nullptr, title.c_str(), name.c_str(), nullptr, nullptr, nullptr,
                         nullptr, nullptr, XDP_SAVE_FILE_FLAG_NONE, nullptr, finished, &w);
  else
    xdp_portal_open_file(portal, nullptr, title.c_str(), nullptr, nullptr, nullptr,
                         XDP_OPEN_FILE_FLAG_NONE, nullptr, finished, &w);
  // Attached by hand because g_timeout_add_seconds would use the default context, which does not
  // run here.
  GSource* limit = g_timeout_source_new_seconds(kDialogLimitSeconds);
  g_source_set_callback(limit, giveUp, &w, nullptr);
  g_source_attach(limit, context);
  g_main_loop_run(w.loop);
  g_source_destroy(limit);
  g_source_unref(limit);
  // Copies the path out before the reply it points into is released.
  auto path = firstPath(w.result);
  if (w.result) g_variant_unref(w.result);
  g_object_unref(portal);
  // Let the portal's last replies settle before the context goes.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_loop_unref(w.loop);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return path;
}

}  // namespace

bool portalAvailable() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) return false;  // no session bus: nothing to ask, and no autolaunch
  GError* error = nullptr;
  GDBusConnection* c = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  g_clear_error(&error);
  if (!c) return false;
  bool found = false;
  // Asks first whether the portal is running, then whether the bus could start it; a failed call
  // just moves on to the next question. Each waits at most 1000 ms.
  for (const char* method : {"NameHasOwner", "ListActivatableNames"}) {
    const bool owner = std::string(method) == "NameHasOwner";
    GVariant* r = g_dbus_connection_call_sync(
        c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        owner ? g_variant_new("(s)", kPortal) : nullptr, G_VARIANT_TYPE(owner ? "(b)" : "(as)"),
        G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
    g_clear_error(&error);
    if (!r) continue;
    if (owner) {
      gboolean has = FALSE;
      g_variant_get(r, "(b)", &has);
      found = has;
    } else {
      GVariantIter* names = nullptr;
      const char* n = nullptr;
      // The iterator is ours to free, while each "&s" name is borrowed from `r`, so `r` is
      // released last.
      g_variant_get(r, "(as)", &names);
      while (!found && g_variant_iter_next(names, "&s", &n)) found = std::string(n) == kPortal;
      g_variant_iter_free(names);
    }
    g_variant_unref(r);
    if (found) break;
  }
  g_object_unref(c);
  return found;
}

std::optional<std::string> portalSavePath(const std::string& title, const std::string& name) {
  return choose(true, title, name);
}

std::optional<std::string> portalOpenPath(const std::string& title) {
  // The name is used only when saving.
  return choose(false, title, "");
}

#else

bool portalAvailable() { return false; }
std::optional<std::string> portalSavePath(const std::string&, const std::string&) {
  return std::nullopt;
}
std::optional<std::string> portalOpenPath(const std::string&) { return std::nullopt; }

#endif

}  // namespace lv::sdl
