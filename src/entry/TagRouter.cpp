#include "entry/TagRouter.h"

TagRouter::TagRouter(QObject* parent)
    : QObject(parent) {}

void TagRouter::setReceiver(Screen screen, IsShown isShown, Deliver deliver) {
    m_receivers[static_cast<size_t>(screen)] = {std::move(isShown), std::move(deliver)};
}

TagRouter::Receiver* TagRouter::shownReceiver() {
    // The screens that open over the main screen come first.
    for (Receiver& receiver : m_receivers) {
        if (receiver.isShown && receiver.deliver && receiver.isShown())
            return &receiver;
    }
    return nullptr;
}

bool TagRouter::route(const QString& tagText) {
    if (!isHolding() && !shownReceiver())
        return false;
    m_held = tagText;
    if (!isHolding())
        QMetaObject::invokeMethod(this, &TagRouter::releaseHeld, Qt::QueuedConnection);
    return true;
}

TagRouter::Hold::Hold(TagRouter& router)
    : m_router(router) {
    ++m_router.m_holds;
}

TagRouter::Hold::~Hold() {
    if (--m_router.m_holds == 0 && m_router.m_held)
        QMetaObject::invokeMethod(&m_router, &TagRouter::releaseHeld, Qt::QueuedConnection);
}

void TagRouter::releaseHeld() {
    // Another box may have opened before this turn came; its end queues the release again.
    if (isHolding() || !m_held)
        return;
    const QString tag = *std::exchange(m_held, std::nullopt);
    if (Receiver* receiver = shownReceiver())
        receiver->deliver(tag);
}
