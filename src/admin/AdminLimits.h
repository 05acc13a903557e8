#pragma once

// Lengths the login dialog accepts: a longer code or password could never be typed there.
inline constexpr int kOperNoMaxLength = 50;
inline constexpr int kOperNameMaxLength = 50;
inline constexpr int kPasswordMaxLength = 18;
