#pragma once

#include <QString>

// Who is working in this run. Written once by the login; read everywhere as the user's identity.
inline QString CurrentOperNo;
inline QString CurrentOperName;
// True when the run is ending before the main window is usable.
inline bool LoginCancelled = false;
// When false, the piece-work lists let an operator change only his own records. Loaded from the
// office's settings after the login and when they are saved (services/Settings.h).
inline bool AllowEditOthers = false;

// The operator who holds every right without any rows in the rights tables.
inline const QString kSuperOperNo = QStringLiteral("001");
