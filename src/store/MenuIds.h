#pragma once

// The entries of the navigation catalogue by id: the delivered rows, the rights checks and the
// forms name them through these constants. An entry's id is stored in the rights tables of every
// installed database, so an id never changes once delivered.

inline constexpr int kMenuDepart = 1005;
inline constexpr int kMenuPerson = 1010;
inline constexpr int kMenuGoodsType = 1015;
inline constexpr int kMenuGoods = 1020;
inline constexpr int kMenuGxType = 1025;
inline constexpr int kMenuGx = 1030;
inline constexpr int kMenuItem = 1035;
inline constexpr int kMenuPersonImport = 1040;
inline constexpr int kMenuGoodsImport = 1045;
inline constexpr int kMenuGxImport = 1050;
inline constexpr int kMenuGoodsGxImport = 1055;
inline constexpr int kMenuGoodsGxExport = 1060;
inline constexpr int kMenuDjdata = 2003;
inline constexpr int kMenuJjdata = 2005;    // single-worker records
inline constexpr int kMenuJjdata2 = 2006;   // multi-worker records
inline constexpr int kMenuTickets = 2010;   // bundle tickets: list, printing (function 3), voiding (function 4)
inline constexpr int kMenuScan = 2015;      // piece-work by scanning ticket stubs
inline constexpr int kMenuQryDjdata = 3010;
inline constexpr int kMenuQryJjdata = 3015;
inline constexpr int kMenuQryJjdata2 = 3020;
inline constexpr int kMenuQryJjdataSum = 3030;
inline constexpr int kMenuGzxm = 4001;
inline constexpr int kMenuGzgs = 4003;
inline constexpr int kMenuGzdata = 4005;
inline constexpr int kMenuQryGzdata = 4010;
inline constexpr int kMenuQryGzSumDepart = 4015;
inline constexpr int kMenuJzNext = 4020;
inline constexpr int kMenuOperator = 5005;
inline constexpr int kMenuRoleList = 5010;
inline constexpr int kMenuOperatorPwd = 5015;
inline constexpr int kMenuLog = 5020;
inline constexpr int kMenuParams = 5025;
inline constexpr int kMenuBackup = 5030;   // backup and restore
inline constexpr int kMenuInit = 5035;
inline constexpr int kMenuRoConn = 5040;
inline constexpr int kMenuHistory = 5022;   // the change history: sorted right after the log

// Function 2 of the order and piece-work entries: review and withdraw review.
inline constexpr int kFuncCheck = 2;
// Function 3 of the employee entry: ID card and bank account numbers shown in full (lists, slips,
// the employee dialog) and the bank payment file; everyone else sees them masked.
inline constexpr int kFuncPersonPrivate = 3;

// Functions of the ticket entry: cutting and printing bundle tickets, voiding a bundle.
inline constexpr int kFuncTicketPrint = 3;
inline constexpr int kFuncTicketVoid = 4;
