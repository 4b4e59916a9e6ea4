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

struct CNC_PROFILE;
struct tm;

// Discovery and settings broadcasts of the module (the connector has senders of its own): PROBE, and
// CONFIG with the profile's network settings and the clock (null: the local clock), to the broadcast
// address 255.255.255.255 and the given port.
inline constexpr DWORD FC_BROADCAST_ADDRESS = 0xFFFFFFFF;
void FCQ_SendProbe(FC_SESSION* session, WORD port);
void FCQ_SendSettings(FC_SESSION* session, const CNC_PROFILE& profile, WORD port, const struct tm* clock);

// The controller's way of moving blocks: FCQ_SendBlocks queues length bytes as data packets, each led
// by its own FC_BLOCK_HEADER (type, the module XID, parameter, the packet's data length) and carrying
// at most FC_BLOCK_DATA_MAX bytes; returns the data bytes taken. FCQ_ReceiveRaw reads stored data
// packets as raw payload bytes, block headers included; returns the bytes copied.
inline constexpr int FC_BLOCK_DATA_MAX = 1008;
int FCQ_SendBlocks(FC_SESSION* session, DWORD type, DWORD parameter, const void* data, int length);
int FCQ_ReceiveRaw(FC_SESSION* session, void* buffer, int length);
