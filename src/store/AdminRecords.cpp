#include "store/AdminRecords.h"

#include "platform/AppError.h"

void ThrowArrayIndexOutOfBounds(int index)
{
    throw AppError(QStringLiteral("Array index out of bounds (%1).").arg(index));
}

void ThrowInvalidArrayIndex(int index)
{
    throw AppError(QStringLiteral("Invalid index %1").arg(index));
}
