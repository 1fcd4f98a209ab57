#pragma once

class IPlugBase;

// The editor: a 438 x 100 background and six knobs in one row, one per
// parameter in index order, built once per instance and handed to `plug`.
void AttachCompressorEditor(IPlugBase* plug);
