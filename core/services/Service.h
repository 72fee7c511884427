#pragma once

#include "platform/Exceptions.h"

#include <QString>

#include <memory>

// A service one library offers the others through core. The interface lives in a header
// of core/services; the owning library registers its implementation in its
// register...Module(); a caller takes it with Service<I>::Get(). A service nobody has
// registered is a function that is not available in this build: Get() refuses in French.
//
//   Service<ILotDialog>::Register(std::make_shared<LotDialog>());   // stock/products/Register.cpp
//   if (auto lot = Service<ILotDialog>::Get()->OpenLots(p, 1, this)) ...
QString ServiceNotAvailableMessage(const QString &Name);

template <class Interface> class Service
{
public:
    static void Register(std::shared_ptr<Interface> Impl) { slot() = std::move(Impl); }
    static void Unregister() { slot().reset(); }
    static bool Available() { return bool(slot()); }
    // Held by the caller for the time of its call, so that a service replaced meanwhile
    // stays alive until the call returns.
    static std::shared_ptr<Interface> Get()
    {
        if (!slot())
            throw Exception(ServiceNotAvailableMessage(QString::fromLatin1(Interface::ServiceName)));
        return slot();
    }

    // The service, or nullptr when nobody registered it (callers that may go without).
    static std::shared_ptr<Interface> Find() { return slot(); }

private:
    static std::shared_ptr<Interface> &slot()
    {
        static std::shared_ptr<Interface> s;
        return s;
    }
};

// Replaces a service for the life of a scope, then puts the previous one back (tests).
template <class Interface> class ScopedService
{
public:
    explicit ScopedService(std::shared_ptr<Interface> Impl)
        : m_previous(Service<Interface>::Available() ? Service<Interface>::Get() : nullptr)
    {
        Service<Interface>::Register(std::move(Impl));
    }
    ~ScopedService() { Service<Interface>::Register(m_previous); }
    ScopedService(const ScopedService &) = delete;
    ScopedService &operator=(const ScopedService &) = delete;

private:
    std::shared_ptr<Interface> m_previous;
};
