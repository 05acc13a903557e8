#pragma once

// Finding a form's named children (a missing one stops the test at once rather than crash later)
// and reading the boxes it showed.

#include "MessageRecorder.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

template <typename T>
T* child(QWidget& w, const char* name)
{
    T* found = w.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

template <typename T>
T* child(const QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

template <typename W>
W* part(QWidget* form, const char* name)
{
    W* w = form->findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

inline QLineEdit* edit(QWidget& form, const char* name) { return form.findChild<QLineEdit*>(QLatin1String(name)); }

// The texts of every box shown, in order.
inline QStringList texts(const MessageRecorder& boxes)
{
    QStringList list;
    for (const MessageRequest& r : boxes.messages())
        list << r.text;
    return list;
}
