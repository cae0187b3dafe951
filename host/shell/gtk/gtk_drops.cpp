// Files dragged onto a window reach only that window's page as events
// ("drag-enter", "drag-over", "drag-drop", "drag-leave"); the web view never
// opens them. Other drags (text inside the page) stay with the web view.

#include "gtk_shell.hpp"

namespace quillfern::shell::gtk {

namespace {

GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

bool carries_files(GdkDragContext *context) {
  for (GList *t = gdk_drag_context_list_targets(context); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list())
      return true;
  return false;
}

struct drop_link {
  gtk_shell *shell;
  std::string label;
};

window_entry *entry_of(gpointer data) {
  auto *link = static_cast<drop_link *>(data);
  return link->shell == current_shell() ? link->shell->find_window(link->label)
                                        : nullptr;
}

json position(const drop_state &d) { return {{"x", d.x}, {"y", d.y}}; }

void reset(drop_state &d) { d = drop_state{}; }

gboolean on_motion(GtkWidget *widget, GdkDragContext *context, gint x, gint y,
                   guint time, gpointer data) {
  window_entry *w = entry_of(data);
  if (!w || !w->drag_drop || !carries_files(context))
    return FALSE;
  drop_state &d = w->drop;
  d.x = x;
  d.y = y;
  d.leave_pending = false;
  if (!d.active) {
    d.active = true;
    gtk_drag_get_data(widget, context, uri_list(), time);
  } else if (d.have_paths) {
    current_shell()->emit_to(w->label, "drag-over", {{"position", position(d)}});
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_data(GtkWidget *widget, GdkDragContext *context, gint x, gint y,
             GtkSelectionData *selection, guint, guint time, gpointer data) {
  window_entry *w = entry_of(data);
  if (!w || !w->drop.active ||
      gtk_selection_data_get_target(selection) != uri_list())
    return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  drop_state &d = w->drop;
  d.x = x;
  d.y = y;
  d.paths.clear();
  if (gchar **uris = gtk_selection_data_get_uris(selection)) {
    for (gchar **u = uris; *u; ++u) {
      if (gchar *file = g_filename_from_uri(*u, nullptr, nullptr)) {
        d.paths.emplace_back(file);
        g_free(file);
      }
    }
    g_strfreev(uris);
  }
  bool first = !d.have_paths;
  d.have_paths = true;
  gtk_shell *shell = current_shell();
  if (d.dropping) {
    shell->emit_to(w->label, "drag-drop", {{"paths", d.paths}, {"position", position(d)}});
    gtk_drag_finish(context, TRUE, FALSE, time);
    reset(d);
  } else if (first) {
    shell->emit_to(w->label, "drag-enter", {{"paths", d.paths}, {"position", position(d)}});
  }
}

gboolean on_drop(GtkWidget *widget, GdkDragContext *context, gint x, gint y,
                 guint time, gpointer data) {
  window_entry *w = entry_of(data);
  if (!w || !w->drop.active)
    return FALSE;
  drop_state &d = w->drop;
  d.leave_pending = false;
  d.x = x;
  d.y = y;
  d.dropping = true;
  // The data comes again with the drop; on_data finishes it.
  gtk_drag_get_data(widget, context, uri_list(), time);
  return TRUE;
}

void on_leave(GtkWidget *widget, GdkDragContext *, guint, gpointer data) {
  window_entry *w = entry_of(data);
  if (!w || !w->drop.active)
    return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // GTK sends leave before drop too; only a leave without a drop counts.
  w->drop.leave_pending = true;
  auto *link = static_cast<drop_link *>(data);
  post_main([shell = link->shell, label = link->label] {
    if (shell != current_shell())
      return;
    window_entry *e = shell->find_window(label);
    if (!e || !e->drop.leave_pending || e->drop.dropping)
      return;
    reset(e->drop);
    shell->emit_to(label, "drag-leave", nullptr);
  });
}

} // namespace

void connect_drop_signals(gtk_shell &shell, window_entry &entry) {
  auto *link = new drop_link{&shell, entry.label};
  GClosureNotify free_link = [](gpointer data, GClosure *) {
    delete static_cast<drop_link *>(data);
  };
  GtkWidget *view = GTK_WIDGET(entry.view);
  g_signal_connect_data(view, "drag-motion", G_CALLBACK(on_motion), link,
                        free_link, GConnectFlags(0));
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), link);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), link);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), link);
}

} // namespace quillfern::shell::gtk
