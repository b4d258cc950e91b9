// Opening addresses outside the app.

import { BuiltinCommand, invoke } from './transport';

/** Opens a web page or "mailto:" address with the system's default handler. */
export async function openExternal(url: string): Promise<void> {
  await invoke(BuiltinCommand.openerOpenUrl, { url });
}
