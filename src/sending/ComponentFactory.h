#pragma once

#include <functional>
#include <memory>

class SmtpComponent;

// Makes the SMTP component of one operation (a connection test, a support
// request). Tests hand one that trusts their server's certificate.
using ComponentFactory = std::function<std::unique_ptr<SmtpComponent>()>;
ComponentFactory &smtpComponentFactory();

// A component from the factory; null when none can be made.
std::unique_ptr<SmtpComponent> makeSmtpComponent();
