-- Package PKG_ROMANEIO: delivery sequence of a load manifest and undoing an imported route.

-- Renumbers the orders of a manifest 1..n in the order the planner gave them: by the position of
-- the order's latest route return or, for an order no return placed, by its own ORDEM_CARREGAMENTO;
-- orders without either come last, by order number.
CREATE FUNCTION pkg_romaneio.ajusta_sequencia_pedidos(p_sequencial_romaneio numeric) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  UPDATE norva_ven.pedido p
     SET ordem_carregamento = o.nova_ordem
    FROM (SELECT pe.sequencial_pedido,
                 row_number() OVER (ORDER BY coalesce(rp.ordem_carregamento, pe.ordem_carregamento) NULLS LAST,
                                             pe.sequencial_pedido) AS nova_ordem
            FROM norva_ven.pedido pe
            LEFT JOIN LATERAL (SELECT r.ordem_carregamento
                                 FROM norva_ven.retorno_roteirizador_pedido r
                                WHERE r.sequencial_pedido = pe.sequencial_pedido
                                ORDER BY r.id_retorno_roteirizador_pedido DESC
                                LIMIT 1) rp ON true
           WHERE pe.sequencial_romaneio = trunc(p_sequencial_romaneio)::bigint) o
   WHERE p.sequencial_pedido = o.sequencial_pedido
     AND p.ordem_carregamento IS DISTINCT FROM o.nova_ordem;
END
$$;

-- Undoes an imported route return: its orders leave their manifests, the manifests left without
-- orders are removed with their trip expense sheets, and the return's rows are deleted.
-- An order that a later return routed again belongs to that return and is left alone.
-- When the route cannot be undone (a manifest already expedited or in expedition, or any failure)
-- nothing is changed except the return's INCONSISTENCIAS, which receives the reason; no error is raised.
CREATE FUNCTION pkg_romaneio.desfazer_roteirizados(p_id_retorno_roteirizador numeric) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  v_id         bigint := trunc(p_id_retorno_roteirizador)::bigint;
  v_pedidos    bigint[];
  v_romaneios  bigint[];
  v_vazios     bigint[];
  v_motivo     text;
BEGIN
  PERFORM 1 FROM norva_ven.retorno_roteirizador
    WHERE id_retorno_roteirizador = v_id
    FOR UPDATE;
  IF NOT FOUND THEN
    RETURN;
  END IF;

  BEGIN
    SELECT coalesce(array_agg(DISTINCT rp.sequencial_pedido), '{}')
      INTO v_pedidos
      FROM norva_ven.retorno_roteirizador_pedido rp
     WHERE rp.id_retorno_roteirizador = v_id
       AND NOT EXISTS (SELECT 1
                         FROM norva_ven.retorno_roteirizador_pedido posterior
                        WHERE posterior.sequencial_pedido = rp.sequencial_pedido
                          AND posterior.id_retorno_roteirizador <> v_id
                          AND posterior.id_retorno_roteirizador_pedido > rp.id_retorno_roteirizador_pedido);

    PERFORM 1 FROM norva_ven.pedido p
      WHERE p.sequencial_pedido = ANY (v_pedidos)
      FOR UPDATE;

    SELECT coalesce(array_agg(DISTINCT p.sequencial_romaneio), '{}')
      INTO v_romaneios
      FROM norva_ven.pedido p
     WHERE p.sequencial_pedido = ANY (v_pedidos)
       AND p.sequencial_romaneio IS NOT NULL;

    SELECT string_agg(CASE WHEN coalesce(r.expedido, 0) = 1
                           THEN 'O romaneio ' || r.sequencial_romaneio || ' já foi expedido.'
                           ELSE 'O romaneio ' || r.sequencial_romaneio || ' está em expedição.' END,
                      E'\n' ORDER BY r.sequencial_romaneio)
      INTO v_motivo
      FROM (SELECT * FROM norva_ven.romaneio
             WHERE sequencial_romaneio = ANY (v_romaneios)
             ORDER BY sequencial_romaneio
             FOR UPDATE) r
     WHERE coalesce(r.expedido, 0) = 1 OR coalesce(r.em_expedicao, 0) = 1;

    IF v_motivo IS NULL THEN
      UPDATE norva_ven.pedido
         SET sequencial_romaneio = NULL,
             usuario_inclusao_romaneio = NULL,
             data_inclusao_romaneio = NULL,
             ordem_carregamento = NULL,
             rota_monitoramento_id = NULL,
             rota_monitoramento_codigo = NULL,
             rota_monitoramento_poi = NULL
       WHERE sequencial_pedido = ANY (v_pedidos);

      SELECT coalesce(array_agg(r.sequencial_romaneio), '{}')
        INTO v_vazios
        FROM norva_ven.romaneio r
       WHERE r.sequencial_romaneio = ANY (v_romaneios)
         AND NOT EXISTS (SELECT 1 FROM norva_ven.pedido p
                          WHERE p.sequencial_romaneio = r.sequencial_romaneio);

      DELETE FROM norva_fro.item_lancamento_despesa i
       USING norva_fro.lancamento_despesa l
       WHERE i.sequencial_controle = l.sequencial_controle
         AND l.sequencial_romaneio = ANY (v_vazios);
      DELETE FROM norva_fro.lancamento_despesa WHERE sequencial_romaneio = ANY (v_vazios);
      DELETE FROM norva_ven.retorno_roteirizador_inconsis WHERE sequencial_romaneio = ANY (v_vazios);
      DELETE FROM norva_ven.romaneio WHERE sequencial_romaneio = ANY (v_vazios);
      DELETE FROM norva_ven.retorno_roteirizador_pedido WHERE id_retorno_roteirizador = v_id;
      DELETE FROM norva_ven.retorno_roteirizador WHERE id_retorno_roteirizador = v_id;
      RETURN;
    END IF;
  EXCEPTION WHEN OTHERS THEN
    -- Everything done inside this block is rolled back; the reason goes to the register.
    v_motivo := pkg_erro.mensagem_erro(SQLERRM);
  END;

  UPDATE norva_ven.retorno_roteirizador
     SET inconsistencias = 'A rota não pode ser desfeita.' || E'\n' || v_motivo
   WHERE id_retorno_roteirizador = v_id;
END
$$;
