/*
 * Keeps pasted and dropped text on one line by turning line breaks and tabs into spaces. Keyboard
 * paste, middle click and the context menu's Paste meet in pasteAsOneLine(), which inserts the
 * converted clipboard text. A drop is instead repacked with converted text and handed to
 * QLineEdit, which still does the placing.
 */
#include "NumberEdit.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent) {}

QString NumberEdit::asOneLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
            case u'\r':
                // A CR LF pair is one break: "1\r\n2" becomes "1 2", while "1\n\n2" gets two
                // spaces.
                if (i + 1 < text.size() && text[i + 1] == u'\n') {
                    ++i;
                }
                line.append(u' ');
                break;
            case u'\n':
            case u'\t':
            case u'\v':
            case u'\f':
            case u'\u0085':
            case u'\u2028':
            case u'\u2029':
                line.append(u' ');
                break;
            default:
                line.append(text[i]);
                break;
        }
    }
    return line;
}

void NumberEdit::pasteAsOneLine(QClipboard::Mode mode) {
    if (isReadOnly()) {
        return;
    }
    const QString text = QGuiApplication::clipboard()->text(mode);
    // insert() replaces the selection, so pasting empty text still deletes what is selected.
    if (!text.isEmpty() || hasSelectedText()) {
        insert(asOneLine(text));
    }
}

void NumberEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        // Ctrl+Shift+Insert pastes the selection where there is one, as the toolkit does.
        const bool selection = event->key() == Qt::Key_Insert &&
                               event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                               QGuiApplication::clipboard()->supportsSelection();
        pasteAsOneLine(selection ? QClipboard::Selection : QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        // Without this, insert() would overwrite the selected text instead of adding at the
        // cursor.
        deselect();
        pasteAsOneLine(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void NumberEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // The menu's Paste is found by its text, as the toolkit writes it, whatever the language: how
    // the toolkit connects it to the edit differs between its versions.
    const QString paste = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        // A shortcut may follow the action's name after a tab, so only the part before it is
        // compared.
        if (action->text().section(u'\t', 0, 0) == paste) {
            // Removes the toolkit's own connection first; otherwise one choice would paste twice,
            // once unconverted.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { pasteAsOneLine(); });
        }
    }
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void NumberEdit::dropEvent(QDropEvent* event) {
    const QMimeData* dropped = event->mimeData();
    if (!dropped->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    QMimeData line;
    line.setText(asOneLine(dropped->text()));
    QDropEvent lineDrop(event->position(), event->possibleActions(), &line, event->buttons(),
                        event->modifiers(), event->type());
    lineDrop.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&lineDrop);
    // The drag source learns the outcome from the original event, so the action and acceptance
    // settled on the substitute are copied back.
    event->setDropAction(lineDrop.dropAction());
    event->setAccepted(lineDrop.isAccepted());
}
