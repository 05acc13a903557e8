/*
 * Keeps a process-wide map from form class name to factory. It answers lookups by name and creates
 * forms on demand. It also reads and writes the "Tag" property that records the menu id a form was
 * opened for.
 */
#include "kit/FormRegistry.h"

#include <QVariant>
#include <map>

namespace {
std::map<QString, FormFactory>& registry()
{
    static std::map<QString, FormFactory> forms;
    return forms;
}
} // namespace

// Registering a name again replaces its factory.
void RegisterFormClass(const QString& className, FormFactory factory) { registry()[className] = std::move(factory); }

bool IsFormClassRegistered(const QString& className) { return registry().count(className) > 0; }

// The names come out sorted, because the map orders its keys.
QStringList RegisteredFormClasses()
{
    QStringList names;
    for (const auto& entry : registry())
        names << entry.first;
    return names;
}

QWidget* CreateRegisteredForm(const QString& className, QWidget* owner)
{
    const auto it = registry().find(className);
    return it == registry().end() ? nullptr : it->second(owner);
}

// A null form, or one with no "Tag" property, gives 0 because an invalid QVariant converts to 0.
int FormTag(const QWidget* form) { return form ? form->property("Tag").toInt() : 0; }

void SetFormTag(QWidget* form, int menuId) { form->setProperty("Tag", menuId); }
