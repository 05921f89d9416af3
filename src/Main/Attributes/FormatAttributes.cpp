#include <vexadil/attributes/FormatAttributes.h>

#include <Main/Startup/ClassDefinition.h>

KZX_DEFINE_CLASS(KZxDimFormatOverrideAttr, "3B92DE65-CD56-4692-9CB7-4E7D3F0376E9", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExportStatusAttr, "07AB2269-2319-4EE8-BB91-F6C69572B453", 0, kYlmConcreteClass);
