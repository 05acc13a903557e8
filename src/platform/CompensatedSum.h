#pragma once

#include <cmath>

// Neumaier's compensated summation: a long column of cents adds up to the cent whatever its
// length. Every footer sum goes through this one, so that a total added up by the database
// reader and the same column added up in memory in the same order agree to the bit.
class CompensatedSum {
public:
    void add(double x)
    {
        const double t = total_ + x;
        compensation_ += std::fabs(total_) >= std::fabs(x) ? (total_ - t) + x : (x - t) + total_;
        total_ = t;
    }
    double value() const { return total_ + compensation_; }

private:
    double total_ = 0;
    double compensation_ = 0;
};
