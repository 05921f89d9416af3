#pragma once

#include <Ylm/Template.h>

class KZxTemplateInfoProvider : public YlmTemplateInfoProvider {
public:
    const HqxGUID* GetGuid(const YlmRef<KZxTemplate>& target) const override;
    Kind GetKind(const YlmRef<KZxTemplate>& target) const override;
    YlmTemplateInfo* GetInfo(const YlmRef<KZxTemplate>& target) const override;
    void SetInfo(const YlmRef<KZxTemplate>& target, YlmTemplateInfo* info) const override;
    void Delete(const YlmRef<KZxTemplate>& target) const override;
    bool IsTemplate(const YlmVMeta& object) const override;
    YlmRefBase ContainerOfUser(YlmVMeta& user) const override;
};

/// The templates' step of start-up and shut-down.
class KZxTemplateServices {
public:
    /// Gives the framework its template manager and information provider. They are never destroyed, since templates
    /// and their users may outlive the library's own static objects.
    KZxTemplateServices();
    /// Frees the factory managers and the replacements.
    ~KZxTemplateServices();
    KZxTemplateServices(const KZxTemplateServices&) = delete;
    KZxTemplateServices& operator=(const KZxTemplateServices&) = delete;
};
