#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

// Forms are opened by class name: the navigation catalogue in the database names the class of
// each entry, so a new entry needs no change to the main window. Each form folder has one
// registration function (RegisterAdminForms, RegisterWagesForms, ...) listing its classes:
//
//     RegisterForm<TfrmDepart>("TfrmDepart");
//
// RegisterAllForms (app/AllForms.h) calls them once at start-up; a test calls the ones it needs.
using FormFactory = std::function<QWidget*(QWidget* owner)>;

void RegisterFormClass(const QString& className, FormFactory factory);
bool IsFormClassRegistered(const QString& className);
QStringList RegisteredFormClasses();
// A new form of that class with the given owner; nullptr when the class is not registered.
QWidget* CreateRegisteredForm(const QString& className, QWidget* owner);

// For a class with a constructor taking the owner widget.
template <typename Form>
void RegisterForm(const char* className)
{
    RegisterFormClass(QString::fromLatin1(className), [](QWidget* owner) -> QWidget* { return new Form(owner); });
}

// The menu id a form was opened for (0 when another form opened it); its rights checks read it.
int FormTag(const QWidget* form);
void SetFormTag(QWidget* form, int menuId);
