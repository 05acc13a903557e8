#pragma once

#include "kit/ModalBase.h"

class QLabel;

// "关于...": one picture with the program's name and version, and where the database is.
class TfrmAbout : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* owner = nullptr);

    // The database the program works on: the file's path, or the server, port, database and user.
    static QString WhereTheDataIs();

private:
    QLabel* Image1 = nullptr;
    QLabel* DatabaseLabel = nullptr;
};
