// Dialog, opener, clipboard and restart for the platform commands.

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "gtk_shell.hpp"

namespace quillfern::shell::gtk {

namespace {

std::string take_error(GError *error) {
  std::string text = error ? error->message : "unknown error";
  if (error)
    g_error_free(error);
  return text;
}

result<void> launch_uri(const std::string &uri) {
  GError *error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
    return fail(take_error(error));
  return {};
}

using dialog_done = std::function<void(std::optional<std::vector<std::string>>)>;

void on_dialog_response(GtkNativeDialog *dialog, gint response, gpointer data) {
  auto *done = static_cast<dialog_done *>(data);
  std::optional<std::vector<std::string>> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    paths.emplace();
    GSList *files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList *f = files; f; f = f->next) {
      paths->emplace_back(static_cast<char *>(f->data));
      g_free(f->data);
    }
    g_slist_free(files);
  }
  (*done)(std::move(paths));
  delete done;
  g_object_unref(dialog);
}

} // namespace

void gtk_shell::open_dialog(std::string_view label, bool multiple, bool directory,
                            dialog_done done) {
  window_entry *w = find_window(label);
  GtkFileChooserNative *dialog = gtk_file_chooser_native_new(
      directory ? "Open Folder" : "Open", w ? w->window : nullptr,
      directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
      "_Open", "_Cancel");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), multiple);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response),
                   new dialog_done(std::move(done)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

result<void> gtk_shell::open_url(std::string_view url) {
  return launch_uri(std::string(url));
}

result<void> gtk_shell::open_path(std::string_view path) {
  GError *error = nullptr;
  gchar *uri = g_filename_to_uri(std::string(path).c_str(), nullptr, &error);
  if (!uri)
    return fail(take_error(error));
  result<void> r = launch_uri(uri);
  g_free(uri);
  return r;
}

namespace {

void open_folder_of(const std::string &path) {
  gchar *folder = g_path_get_dirname(path.c_str());
  gchar *uri = g_filename_to_uri(folder, nullptr, nullptr);
  if (uri)
    g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
  g_free(uri);
  g_free(folder);
}

void on_show_items(GObject *bus, GAsyncResult *res, gpointer data) {
  auto *first = static_cast<std::string *>(data);
  GError *error = nullptr;
  GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), res, &error);
  if (reply) {
    g_variant_unref(reply);
  } else {
    // No file manager service: open the folder instead.
    g_error_free(error);
    open_folder_of(*first);
  }
  delete first;
}

} // namespace

result<void> gtk_shell::reveal(const std::vector<std::string> &paths) {
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const auto &p : paths) {
    GError *error = nullptr;
    gchar *uri = g_filename_to_uri(p.c_str(), nullptr, &error);
    if (!uri) {
      g_variant_builder_clear(&uris);
      return fail(take_error(error));
    }
    g_variant_builder_add(&uris, "s", uri);
    g_free(uri);
  }
  GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) {
    g_variant_builder_clear(&uris);
    open_folder_of(paths.front());
    return {};
  }
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1",
                         "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(ass)", &uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, /* timeout_ms */ 5000, nullptr,
                         on_show_items, new std::string(paths.front()));
  g_object_unref(bus);
  return {};
}

result<void> gtk_shell::write_clipboard(std::string_view text) {
  GtkClipboard *clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  gtk_clipboard_store(clipboard);
  return {};
}

result<void> gtk_shell::restart() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string current;
  for (char c : raw) {
    if (c == '\0') {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (args.empty())
    return fail("Could not read the program's arguments.");
  std::vector<char *> argv;
  for (auto &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  ::execv("/proc/self/exe", argv.data());
  return fail(std::string("Could not restart: ") + g_strerror(errno));
}

} // namespace quillfern::shell::gtk
