#pragma once
// What a board shape editor needs of the rest of the program: the game model
// with its board lists and the store of its custom boards, the main window's
// board choice, the lounge connection for distributing a shape, and the
// ranking connection for registering one.
// The main window's side implements it; tests use a fake.

#include <QString>
#include <QStringList>

namespace game {
class reversi;
}

namespace editor {

class EditorHost {
public:
    virtual ~EditorHost() = default;

    // The game model, or null when there is none (yet).
    virtual game::reversi *gameModel() = 0;
    // The rows of the main window's board choice popup, "-" rows included.
    virtual QStringList boardChoiceRows() = 0;

    // The lounge connection.
    virtual bool loungeConnected() = 0;
    // Sends one lounge data message (the connection frames it).
    virtual void sendData(const QString &text) = 0;

    // The program plays under the computer account.
    virtual bool computerMode() = 0;

    // The game model's custom boards were replaced (apply): store them now,
    // so a crash or a kill after it loses none.
    virtual void customBoardsChanged() = 0;

    // What became of a board handed over for registration.
    enum class Registration {
        Started,           // the request is under way; its answer is the main window's to show
        Busy,              // the ranking connection serves another request, which is left alone
        NothingToRegister, // the name or the shape is empty
    };
    // Hands a board's name and shape, control characters already taken out,
    // to the ranking connection as a board registration request: reset it,
    // request mode 1 with name, EOT, shape as its board data, connect to the
    // ranking endpoint, and disable the ranking page's reload button.
    virtual Registration registerBoard(const QString &name, const QString &shape) = 0;
};

} // namespace editor
