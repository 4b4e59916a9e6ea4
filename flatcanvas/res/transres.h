// The marks and cursors of the rotate, skew and stretch tools.
#pragma once

namespace flatcanvasres {
void RegisterTransResources();
void UnregisterTransResources();
} // namespace flatcanvasres
