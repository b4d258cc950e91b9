import type { FastifyPluginAsync } from 'fastify';
import health from './health.js';

/**
 * One plugin per feature, each registering its own full paths. A new feature adds its
 * plugin here.
 */
export const routePlugins: readonly FastifyPluginAsync[] = [health];
