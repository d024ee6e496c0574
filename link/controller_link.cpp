/*
 * Drops a lost command client by emptying the shared pointer and abandoning the client that was in
 * it.
 */
#include "link/controller_link.h"

#include "link/rblib3.h"

namespace pendant {

// The exchange takes the pointer out in one atomic step, so of several threads calling at once
// only one receives the client and abandons it; the others find null and do nothing. The local
// copy keeps the client alive during the call.
void ControllerLink::give_up() {
    if (const std::shared_ptr<Robot> robot = rb.exchange(nullptr)) robot->abandon();
}

}  // namespace pendant
