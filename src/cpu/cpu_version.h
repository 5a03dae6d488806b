#pragma once
namespace cpu {
// Bumped when the computer player's behaviour changes in a way a stored
// result could notice.
int engineVersion();
}
