/*
 * Creates a timer's peer, with a comma expression making sure that QApplication exists first.
 */
#include "ExtCtrls.h"

#include "internal/Peer.h"
#include "internal/TimerPeer.h"

TTimer::TTimer(TComponent* AOwner)
    : TComponent(AOwner),
      peer_((vcl::internal::EnsureQtApplication(),
             std::make_unique<vcl::internal::TimerPeer>(*this))) {}

TTimer::~TTimer() = default;
