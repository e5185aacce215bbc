#pragma once

#include "platform/ResourceTable.h"

// The resources the program registered with AfxSetResources; null when the
// id is unknown or nothing was registered.
const DialogTemplate* FindDialogTemplate(UINT nIDTemplate);
const IconResource* FindIconResource(UINT nIDResource);
