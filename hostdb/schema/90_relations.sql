-- Foreign keys between schemas, added once every schema holds its tables.

ALTER TABLE norva_fis.bem            ADD FOREIGN KEY (codigo_empresa) REFERENCES norva_fis.empresa;
ALTER TABLE norva_mat.fornecedor     ADD FOREIGN KEY (id_entidade) REFERENCES norva_ven.entidade;
ALTER TABLE norva_fin.cliente        ADD FOREIGN KEY (uf) REFERENCES norva_mat.estado;
ALTER TABLE norva_fin.cliente        ADD FOREIGN KEY (id_entidade) REFERENCES norva_ven.entidade;
ALTER TABLE norva_fin.representante  ADD FOREIGN KEY (id_entidade) REFERENCES norva_ven.entidade;
ALTER TABLE norva_fin.cidade         ADD FOREIGN KEY (uf) REFERENCES norva_mat.estado;
ALTER TABLE norva_ven.parametros     ADD FOREIGN KEY (codigo_empresa) REFERENCES norva_fis.empresa;
ALTER TABLE norva_ven.produto        ADD FOREIGN KEY (codigo_material) REFERENCES norva_mat.material;
ALTER TABLE norva_ven.pedido         ADD FOREIGN KEY (codigo_empresa) REFERENCES norva_fis.empresa;
ALTER TABLE norva_ven.pedido         ADD FOREIGN KEY (codigo_cliente) REFERENCES norva_fin.cliente;
ALTER TABLE norva_ven.pedido         ADD FOREIGN KEY (codigo_cliente_remessa) REFERENCES norva_fin.cliente;
ALTER TABLE norva_ven.pedido         ADD FOREIGN KEY (sequencial_local_entrega) REFERENCES norva_fin.local_entrega;
ALTER TABLE norva_ven.pedido         ADD FOREIGN KEY (codigo_representante) REFERENCES norva_fin.representante;
ALTER TABLE norva_ven.cliente_integracao ADD FOREIGN KEY (codigo_cliente) REFERENCES norva_fin.cliente;
ALTER TABLE norva_ven.romaneio       ADD FOREIGN KEY (codigo_empresa) REFERENCES norva_fis.empresa;
ALTER TABLE norva_ven.retorno_roteirizador ADD FOREIGN KEY (codigo_empresa) REFERENCES norva_fis.empresa;
ALTER TABLE norva_fro.equipamento    ADD FOREIGN KEY (codigo_bem) REFERENCES norva_fis.bem;
ALTER TABLE norva_fro.lancamento_despesa ADD FOREIGN KEY (sequencial_romaneio) REFERENCES norva_ven.romaneio;
ALTER TABLE norva_rh.funcionario     ADD FOREIGN KEY (id_entidade) REFERENCES norva_ven.entidade;
ALTER TABLE norva_nfe.parametros     ADD FOREIGN KEY (codigo_empresa) REFERENCES norva_fis.empresa;
