#include "services/JjShares.h"

#include "platform/CodeCase.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>

long long Cents(double amount) { return std::llround(RoundDecimals(amount, 2) * 100); }

std::vector<QVariant> ShareAmounts(double amount, double quantity, const std::vector<ShareBasis>& workers)
{
    std::vector<QVariant> out;
    out.reserve(workers.size());
    // Fractions of a cent are counted in millionths, whole numbers: the sum and the order of the
    // remainders are then the same in whatever order the workers come.
    constexpr long long kMicro = 1000000;
    struct Part {
        size_t worker;
        long long cents;
        long long remainder;
    };
    std::vector<Part> parts;
    const double total = double(Cents(amount));
    long long exactSum = 0;
    long long dealt = 0;
    for (size_t i = 0; i < workers.size(); ++i) {
        const ShareBasis& w = workers[i];
        if (w.xs > 0) {
            // Cut to 6 decimals of a cent first, so that 0.6 × 1500 is 900 and not 899.999...
            const long long exact = std::llround(RoundDecimals(total * w.xs, 6) * double(kMicro));
            parts.push_back({i, exact / kMicro, exact % kMicro});
            exactSum += exact;
            dealt += exact / kMicro;
            out.emplace_back(0.0);
        } else if (w.xje > 0) {
            out.emplace_back(RoundDecimals(quantity * w.xje, 2));
        } else {
            out.push_back(w.je);
        }
    }
    long long left = (exactSum + kMicro / 2) / kMicro - dealt;
    std::stable_sort(parts.begin(), parts.end(), [&workers](const Part& a, const Part& b) {
        if (a.remainder != b.remainder)
            return a.remainder > b.remainder;
        return CodeKey(workers[a.worker].psno) < CodeKey(workers[b.worker].psno);
    });
    for (Part& p : parts) {
        if (left <= 0)
            break;
        if (p.remainder > 0) {
            ++p.cents;
            --left;
        }
    }
    for (const Part& p : parts)
        out[p.worker] = double(p.cents) / 100.0;
    return out;
}
