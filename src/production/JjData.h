/*
 * Four concrete list forms. Each fixes the worker mode, whether the list is read-only, and the
 * title shown above the filters. Everything else comes from TJjDataList.
 */
#pragma once

// The four piece-work lists: single-worker and shared records, each editable and read-only.

#include "production/JjDataList.h"

class TfrmJjData : public TJjDataList {
    Q_OBJECT
public:
    explicit TfrmJjData(QWidget* owner = nullptr)
        : TJjDataList(owner, JjListKind::Single, false, QStringLiteral("计件数据-单人")) {}
};

class TfrmJjData2 : public TJjDataList {
    Q_OBJECT
public:
    explicit TfrmJjData2(QWidget* owner = nullptr)
        : TJjDataList(owner, JjListKind::Shared, false, QStringLiteral("计件数据-多人")) {}
};

// The read-only flag hides the add, change, delete and review tools, and makes F2 to F5 do
// nothing.
class TfrmQryJjData : public TJjDataList {
    Q_OBJECT
public:
    explicit TfrmQryJjData(QWidget* owner = nullptr)
        : TJjDataList(owner, JjListKind::Single, true, QStringLiteral("计件数据查询-单人")) {}
};

class TfrmQryJjData2 : public TJjDataList {
    Q_OBJECT
public:
    explicit TfrmQryJjData2(QWidget* owner = nullptr)
        : TJjDataList(owner, JjListKind::Shared, true, QStringLiteral("计件数据-多人")) {}
};
