#pragma once
// Plugs the board shape editor into the application: the menu item's
// factory, and the editor's host on the main window.

#include <memory>

namespace app {

class App;

} // namespace app

namespace editor {
class EditorHost;
}

namespace app {

// The editor's host on the one main window, reached through its accessor
// at every use (never kept): a closed main window is opened anew.
std::shared_ptr<editor::EditorHost> makeEditorHost();
// Gives the application the factory of editor windows.
void wireEditor(App &application);

} // namespace app
