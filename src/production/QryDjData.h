#pragma once

#include "production/DjData.h"

// "订单查询": the order list and its lines to look at, filter and export; nothing changes data.
class TfrmQryDjData : public TfrmDjData {
    Q_OBJECT
public:
    explicit TfrmQryDjData(QWidget* owner = nullptr);
};
