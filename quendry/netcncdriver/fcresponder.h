// The process-wide part of the session module (its identity and the block retrieval record) and the
// controller's side of the session: the paths that answer probes, settings texts, commands and bulk
// requests, and the listening state's answer to INIT.
#pragma once

#include "netcncdriver/flowcontrolqueue.h"

// Counts the sessions alive; the first one of the process sets the module's defaults.
void FCQ_ModuleAcquire();
void FCQ_ModuleRelease();
// OWNERIP and OWNERPORT of the identity: the peer of the last session that reached CONNECTED.
void FCQ_ModuleSetOwner(DWORD address, DWORD port);

// Builds a control packet and sends it through the session's send function.
void FCQ_SendControl(FC_SESSION* session, WORD type, WORD seq, const void* payload, WORD len,
                     DWORD address = 0, WORD port = 0);

// The request paths that do not depend on the session state. Returns true when the packet was one of
// them (nothing more is done with it).
bool FCQ_ResponderOnPacket(FC_SESSION* session, WORD type, WORD seq, const BYTE* payload, WORD len,
                           DWORD address, WORD port);
// INIT received while listening.
void FCQ_ResponderOnInit(FC_SESSION* session, WORD seq, DWORD address, WORD port);
// One step of a running block retrieval (from the timer step).
void FCQ_BlockRetrieveStep(FC_SESSION* session);

// Block retrieval record, for tests: its state (0 none, 1 started, 2 first block sent, 3 last block).
int FCQ_GetBlockRetrieveState();
