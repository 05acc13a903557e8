#pragma once

// Taking the pictures: the folder they go to, the failures on the way, and the ways a window is
// brought in front of the camera.

#include <QString>

#include <functional>

class QDialog;
class QWidget;
class TPageHost;

// Lets queued work (loads started from FormShow, layouts) finish before a picture is taken.
void Settle(int ms = 150);

class Shots {
public:
    explicit Shots(QString folder) : folder_(std::move(folder)) {}

    // Saves the widget as name.png in the folder.
    bool Save(QWidget* widget, const QString& name);

    // Shows a dialog the tool made itself, without waiting in it, pictures it and closes it.
    void Dialog(QDialog* dialog, const QString& name);

    // Runs open, which shows a modal dialog and waits in it, as the clerk's click does. The dialog
    // is pictured as its class name + suffix (an entry dialog adds "-add" or "-change" for its mode
    // when no suffix is given); then inside(dialog) runs while it is still open, and it is closed
    // as by Esc. A dialog that does not come is a failure, reported under what.
    void Modal(const QString& what, const std::function<void()>& open, const QString& suffix = {},
               const std::function<void(QDialog*)>& inside = {});

    // A hosted form opened in a new page of the main window as its menu entry opens it.
    QWidget* OpenPage(TPageHost* host, const QString& cls);

    void Fail(const QString& what);
    int Failures() const { return failures_; }

    // The window being pictured now, named in the log of the messages it raises.
    QString context;
    // The main window, whose pages hold the hosted forms; SavePage pictures it.
    QWidget* mainWindow = nullptr;
    bool SavePage(const QString& name) { return Save(mainWindow, name); }

private:
    QString folder_;
    int failures_ = 0;
};
