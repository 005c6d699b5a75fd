#pragma once

#include <QClipboard>
#include <QLineEdit>

// The number edit: a line edit that takes text from outside (pasted from the clipboard or its
// context menu, the selection pasted with the middle button, a drop) as one line. Line breaks
// and tabs become single spaces before its length limit applies, so a number copied across two
// lines of a table or a mail is read as one, and the edit holds what it shows.
class NumberEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit NumberEdit(QWidget* parent = nullptr);

    // Each line break (CR LF, CR, LF, and the other breaks Unicode knows) and each tab becomes
    // one space.
    static QString asOneLine(const QString& text);

    // What the edit's paste does, with the text taken as one line.
    void pasteAsOneLine(QClipboard::Mode mode = QClipboard::Clipboard);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
