#pragma once

// Registers the embedded pictures with the resource system (idempotent);
// the window layer calls it before it loads one.
void InitPictureResources();
