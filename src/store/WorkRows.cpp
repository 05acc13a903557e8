/*
 * Builds each column table of the piece-work and order lists once, on first call. Every field of
 * TJjdata and of TDjdata appears once, under a column name equal to its own name, with the display
 * names and xver included. Each function returns a reference to the same static table on every
 * call.
 */
#include "store/WorkRows.h"

const RecordRows<TJjdata>& JjdataRows()
{
    // A field added to TJjdata has no list column until it is paired here. The pairs follow the
    // struct's field order, so all 29 of its fields are covered.
    static const RecordRows<TJjdata> rows{
        {"pid", &TJjdata::pid},           {"xid", &TJjdata::xid},
        {"jjtype", &TJjdata::jjtype},     {"pstype", &TJjdata::pstype},
        {"djdate", &TJjdata::djdate},     {"djno", &TJjdata::djno},
        {"orderno", &TJjdata::orderno},   {"spno", &TJjdata::spno},
        {"spname", &TJjdata::spname},     {"gxno", &TJjdata::gxno},
        {"gxname", &TJjdata::gxname},     {"psno", &TJjdata::psno},
        {"psname", &TJjdata::psname},     {"bmno", &TJjdata::bmno},
        {"bmname", &TJjdata::bmname},     {"price", &TJjdata::price},
        {"sl", &TJjdata::sl},             {"je", &TJjdata::je},
        {"operno", &TJjdata::operno},     {"opername", &TJjdata::opername},
        {"check_state", &TJjdata::check_state}, {"check_state_desc", &TJjdata::check_state_desc},
        {"check_operno", &TJjdata::check_operno}, {"check_opername", &TJjdata::check_opername},
        {"check_time", &TJjdata::check_time}, {"dj_djno", &TJjdata::dj_djno},
        {"dj_xno", &TJjdata::dj_xno},     {"mm", &TJjdata::mm},
        {"xver", &TJjdata::xver},
    };
    return rows;
}

const RecordRows<TDjdata>& DjdataRows()
{
    // The same rule holds for TDjdata: all 19 of its fields are paired, in struct order.
    static const RecordRows<TDjdata> rows{
        {"pid", &TDjdata::pid},             {"xid", &TDjdata::xid},
        {"djdate", &TDjdata::djdate},       {"djtype", &TDjdata::djtype},
        {"djno", &TDjdata::djno},           {"orderno", &TDjdata::orderno},
        {"buyername", &TDjdata::buyername}, {"spno", &TDjdata::spno},
        {"spname", &TDjdata::spname},       {"spsl", &TDjdata::spsl},
        {"operno", &TDjdata::operno},       {"opername", &TDjdata::opername},
        {"check_state", &TDjdata::check_state}, {"check_state_desc", &TDjdata::check_state_desc},
        {"check_operno", &TDjdata::check_operno}, {"check_opername", &TDjdata::check_opername},
        {"check_time", &TDjdata::check_time}, {"mm", &TDjdata::mm},
        {"xver", &TDjdata::xver},
    };
    return rows;
}
