#pragma once

#include <QWidget>
#include <functional>

// Acts on the next modal dialog that opens (a dialog's exec() blocks the test otherwise): waits
// until a modal widget is active, then runs the action on it, once. The action typically fills
// fields and accepts or rejects the dialog. Fails the running test when none
// appears within timeoutMs.
void OnNextModal(std::function<void(QWidget* dialog)> action, int timeoutMs = 5000);
