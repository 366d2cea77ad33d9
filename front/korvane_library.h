// The front library's process-wide state: its pools and handler (made at load, released at
// unload), the channel manager of InitializeKorvane, and the null channel that stands in for it.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

class NTDS_CHANNEL_MANAGER;
class NTDS_CHANNEL_INTERFACE;

// Holds the channel manager, its channel objects and the standby null channel.
inline constexpr int32_t kSessionPoolSize = 1500000;
extern POOL* SessionPool;

// The one manager of the process; none before InitializeKorvane and after ShutdownKorvane.
extern NTDS_CHANNEL_MANAGER* ChannelManager;

// The current channel of the manager, or, while there is no manager, a null channel: engine
// functions called before InitializeKorvane or after ShutdownKorvane answer as the null channel.
NTDS_CHANNEL_INTERFACE* CurrentChannel();

// The load and unload routines of the library entry.
void FrontProcessAttach();
void FrontProcessDetach();
