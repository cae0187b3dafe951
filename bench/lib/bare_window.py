#!/usr/bin/python3
"""A bare WebKitGTK window that shows one page, the floor the start-up and
first-PDF-page benchmarks compare the program with.

    bare_window.py --root DIR --data DIR [--automation]

Serves the files of DIR at app://localhost/ (the page is index.html) from a
custom scheme, as the program serves its own files, with website data under
--data. With --automation a WebDriver session can drive the window, so both
sides of a comparison are started and probed the same way.
"""
import mimetypes
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gio, GLib, Gtk, WebKit2  # noqa: E402

TYPES = {".mjs": "text/javascript", ".js": "text/javascript", ".wasm": "application/wasm"}


def arg(name, default=None):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default


root = os.path.realpath(arg("--root", "."))
data = arg("--data", os.path.join(GLib.get_user_data_dir(), "bare-window"))
automation = "--automation" in sys.argv


def serve(request):
    path = GLib.uri_unescape_string(request.get_path() or "/", None) or "/"
    path = "index.html" if path in ("", "/") else path.lstrip("/")
    file = os.path.realpath(os.path.join(root, path))
    if not file.startswith(root + os.sep) or not os.path.isfile(file):
        request.finish_error(GLib.Error.new_literal(Gio.io_error_quark(), "not found", 1))
        return
    with open(file, "rb") as f:
        body = f.read()
    ext = os.path.splitext(file)[1]
    kind = TYPES.get(ext) or mimetypes.guess_type(file)[0] or "application/octet-stream"
    response = WebKit2.URISchemeResponse.new(Gio.MemoryInputStream.new_from_bytes(GLib.Bytes.new(body)), len(body))
    response.set_content_type(kind)
    request.finish_with_response(response)


manager = WebKit2.WebsiteDataManager(
    base_data_directory=os.path.join(data, "webview"),
    base_cache_directory=os.path.join(data, "webview-cache"),
)
context = WebKit2.WebContext.new_with_website_data_manager(manager)
context.register_uri_scheme("app", serve)
security = context.get_security_manager()
security.register_uri_scheme_as_secure("app")
security.register_uri_scheme_as_cors_enabled("app")

view = WebKit2.WebView(web_context=context, is_controlled_by_automation=automation)

if automation:
    context.set_automation_allowed(True)

    def started(_context, session):
        info = WebKit2.ApplicationInfo.new()
        info.set_name("bare-window")
        session.set_application_info(info)
        session.connect("create-web-view", lambda _s: view)

    context.connect("automation-started", started)

window = Gtk.Window(title="bare window")
window.set_default_size(1040, 720)
window.add(view)
window.connect("destroy", Gtk.main_quit)
view.load_uri("app://localhost/index.html")
window.show_all()
Gtk.main()
