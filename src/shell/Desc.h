#pragma once

#include "kit/ModalBase.h"

class QPlainTextEdit;

// "说明": shows a text file that explains a form (the import forms' column layouts and the like).
class TfrmDesc : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmDesc(QWidget* owner = nullptr);

    void setText(const QString& text);

private:
    QPlainTextEdit* Memo1 = nullptr;
};

// Shows the UTF-8 text file at AppFile(relativePath) modally; does nothing when there is no such
// file. Throws AppError when the file is there but cannot be read.
void ShowDescFile(const QString& relativePath);
