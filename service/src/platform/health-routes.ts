import type { FastifyPluginAsync } from 'fastify';

/** Any answer here tells the client the service is reachable. */
const health: FastifyPluginAsync = async (app) => {
  app.get('/api/health', async () => ({ status: 'ok' }));
};

export default health;
