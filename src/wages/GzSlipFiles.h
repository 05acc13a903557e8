#pragma once

// Wage slips written to PDF files instead of the printer, in the layout of the printed slip: one
// file per employee named by code and name, or one file with a page for each.

#include <QString>

#include <functional>
#include <vector>

class DBGrid;

// "P01_张三.pdf", with the characters a file name may not hold replaced by "_".
QString GzSlipFileName(const QString& psno, const QString& psname);

enum class GzSlipFiles { PerEmployee, OneFile };

// Writes the slips of the grid's rows `rows` (all rows when empty) of the month: into the folder
// `target` one file each (an existing file of the same name is replaced), or into the file
// `target` a page each. progress gets the slips done so far. Returns the number of slips written.
int WriteGzSlipPdfs(const DBGrid& grid, int year, int month, std::vector<int> rows, GzSlipFiles mode,
                    const QString& target, const std::function<void(int done, int total)>& progress = {});
