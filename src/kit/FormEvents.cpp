/*
 * Runs a form's creation and show handlers so that a std::exception from either goes to
 * HandleEscapedException and does not reach the code opening the form.
 */
#include "kit/FormEvents.h"

#include "platform/AppError.h"
#include "kit/ExceptionDisplay.h"

#include <QWidget>

namespace {
template <typename Handler>
void guarded(Handler handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        HandleEscapedException(ErrorText(e));
    }
}
} // namespace

void RunFormCreate(QWidget* form)
{
    // A widget that does not derive from TFormEvents has no creation handler and is skipped.
    if (auto* events = dynamic_cast<TFormEvents*>(form))
        guarded([events] { events->FormCreate(); });
}

void RunFormShow(TFormEvents* form)
{
    guarded([form] { form->FormShow(); });
}
